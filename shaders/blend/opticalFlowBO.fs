/*{
    "DESCRIPTION": "The optical flow crossfade, ending on the top alone.",
    "CREDIT": "Quillora (GPL-3.0-or-later)",
    "ISFVSN": "2",
    "CATEGORIES": ["Blend"],
    "INPUTS": [
        {"NAME": "inputImage", "TYPE": "image", "LABEL": "Base"},
        {"NAME": "topImage", "TYPE": "image", "LABEL": "Top"},
        {"NAME": "dryWet", "TYPE": "float", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 1.0, "LABEL": "Amount"},
        {"NAME": "alphaFloor", "TYPE": "float", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 1.0, "LABEL": "Alpha Floor"}
    ]
}*/

float lum(vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
vec2 flow(vec2 uv, vec2 px) {
    float dx = lum(IMG_NORM_PIXEL(topImage, uv + vec2(px.x, 0.0)).rgb) - lum(IMG_NORM_PIXEL(topImage, uv - vec2(px.x, 0.0)).rgb)
             - lum(IMG_NORM_PIXEL(inputImage, uv + vec2(px.x, 0.0)).rgb) + lum(IMG_NORM_PIXEL(inputImage, uv - vec2(px.x, 0.0)).rgb);
    float dy = lum(IMG_NORM_PIXEL(topImage, uv + vec2(0.0, px.y)).rgb) - lum(IMG_NORM_PIXEL(topImage, uv - vec2(0.0, px.y)).rgb)
             - lum(IMG_NORM_PIXEL(inputImage, uv + vec2(0.0, px.y)).rgb) + lum(IMG_NORM_PIXEL(inputImage, uv - vec2(0.0, px.y)).rgb);
    return vec2(dx, dy) * 0.05;
}
void main() {
    vec2 uv = isf_FragNormCoord;
    float k = clamp(dryWet, 0.0, 1.0);
    // Each image is pushed along the luminance slope between the two and the pair crossfades,
    // so shapes appear to travel from one picture into the other.
    vec2 d = flow(uv, 1.0 / max(RENDERSIZE, vec2(1.0)));
    vec4 base = IMG_NORM_PIXEL(inputImage, uv + d * k);
    vec4 top = IMG_NORM_PIXEL(topImage, uv - d * (1.0 - k));
    float w = k * max(top.a, alphaFloor);
    gl_FragColor = vec4(mix(base.rgb, top.rgb, w), w + base.a * (1.0 - w));
}

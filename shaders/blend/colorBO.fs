/*{
    "DESCRIPTION": "The hue and saturation of the top with the luminosity of the base. Black-out: from the base through the full blend at half amount to the top alone.",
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
vec3 clipColor(vec3 c) {
    float l = lum(c);
    float n = min(min(c.r, c.g), c.b);
    float x = max(max(c.r, c.g), c.b);
    if (n < 0.0) c = l + (c - l) * l / max(l - n, 1e-5);
    if (x > 1.0) c = l + (c - l) * (1.0 - l) / max(x - l, 1e-5);
    return c;
}
vec3 setLum(vec3 c, float l) { return clipColor(c + (l - lum(c))); }
float sat(vec3 c) { return max(max(c.r, c.g), c.b) - min(min(c.r, c.g), c.b); }
vec3 setSat(vec3 c, float s) {
    float n = min(min(c.r, c.g), c.b);
    float x = max(max(c.r, c.g), c.b);
    return x > n ? (c - n) * s / (x - n) : vec3(0.0);
}
vec3 blendColor(vec3 b, vec3 t) { return setLum(t, lum(b)); }

void main() {
    vec2 uv = isf_FragNormCoord;
    vec4 base = IMG_NORM_PIXEL(inputImage, uv);
    vec4 top = IMG_NORM_PIXEL(topImage, uv);
    float k = clamp(dryWet, 0.0, 1.0) * max(top.a, alphaFloor);
    vec3 blended = clamp(blendColor(base.rgb, top.rgb), 0.0, 1.0);
    gl_FragColor = vec4(mix(mix(base.rgb, top.rgb, k), blended, 4.0 * k * (1.0 - k)), k + base.a * (1.0 - k));
}

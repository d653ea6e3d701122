/*{
    "DESCRIPTION": "A gentle lightening or darkening by the top.",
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

float softLight(float b, float t) {
    if (t <= 0.5) return b - (1.0 - 2.0 * t) * b * (1.0 - b);
    float d = b <= 0.25 ? ((16.0 * b - 12.0) * b + 4.0) * b : sqrt(b);
    return b + (2.0 * t - 1.0) * (d - b);
}
vec3 blendColor(vec3 b, vec3 t) { return vec3(softLight(b.r, t.r), softLight(b.g, t.g), softLight(b.b, t.b)); }

void main() {
    vec2 uv = isf_FragNormCoord;
    vec4 base = IMG_NORM_PIXEL(inputImage, uv);
    vec4 top = IMG_NORM_PIXEL(topImage, uv);
    float k = clamp(dryWet, 0.0, 1.0) * max(top.a, alphaFloor);
    vec3 blended = clamp(blendColor(base.rgb, top.rgb), 0.0, 1.0);
    gl_FragColor = vec4(mix(base.rgb, blended, k), k + base.a * (1.0 - k));
}

/*{
    "DESCRIPTION": "The base darkened by the top.",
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

float burn(float b, float t) {
    if (b >= 1.0) return 1.0;
    if (t <= 0.0) return 0.0;
    return 1.0 - min(1.0, (1.0 - b) / t);
}
vec3 blendColor(vec3 b, vec3 t) { return vec3(burn(b.r, t.r), burn(b.g, t.g), burn(b.b, t.b)); }

void main() {
    vec2 uv = isf_FragNormCoord;
    vec4 base = IMG_NORM_PIXEL(inputImage, uv);
    vec4 top = IMG_NORM_PIXEL(topImage, uv);
    float k = clamp(dryWet, 0.0, 1.0) * max(top.a, alphaFloor);
    vec3 blended = clamp(blendColor(base.rgb, top.rgb), 0.0, 1.0);
    gl_FragColor = vec4(mix(base.rgb, blended, k), k + base.a * (1.0 - k));
}

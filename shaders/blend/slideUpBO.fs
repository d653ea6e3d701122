/*{
    "DESCRIPTION": "The top slides in from below and pushes the base out upwards. Black-out: the same transition, ending on the top alone.",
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

void main() {
    vec2 uv = isf_FragNormCoord;
    float k = clamp(dryWet, 0.0, 1.0);
    vec2 bp = uv;
    vec2 tp = uv;
    float show = uv.y < k ? 1.0 : 0.0;
    tp.y = uv.y + (1.0 - k);
    bp.y = uv.y - k;
    vec4 base = IMG_NORM_PIXEL(inputImage, bp);
    vec4 top = IMG_NORM_PIXEL(topImage, tp);
    float w = show * max(top.a, alphaFloor);
    gl_FragColor = vec4(mix(base.rgb, top.rgb, w), w + base.a * (1.0 - w));
}

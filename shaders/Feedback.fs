/*{
    "DESCRIPTION": "Mixes the previous frame back over the current one.",
    "CREDIT": "Quillora",
    "ISFVSN": "2",
    "CATEGORIES": ["Utility"],
    "INPUTS": [
        {"NAME": "originalInput", "TYPE": "image"},
        {"NAME": "feedbackInput", "TYPE": "image"},
        {"NAME": "amount", "TYPE": "float", "DEFAULT": 0.0, "MIN": 0.0, "MAX": 1.0}
    ]
}*/

void main() {
    vec4 current = IMG_NORM_PIXEL(originalInput, isf_FragNormCoord);
    vec4 previous = IMG_NORM_PIXEL(feedbackInput, isf_FragNormCoord);
    gl_FragColor = mix(current, previous, clamp(amount, 0.0, 1.0));
}

/*{
    "DESCRIPTION": "Brings the input to the render size, full frame and upright.",
    "CREDIT": "Quillora",
    "ISFVSN": "2",
    "CATEGORIES": ["Utility"],
    "INPUTS": [
        {"NAME": "inputImage", "TYPE": "image"}
    ]
}*/

void main() {
    gl_FragColor = IMG_NORM_PIXEL(inputImage, isf_FragNormCoord);
}

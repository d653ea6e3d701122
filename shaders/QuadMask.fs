/*{
    "DESCRIPTION": "Keeps the input where the mask image is white and clears it where the mask is black.",
    "CREDIT": "Quillora",
    "ISFVSN": "2",
    "CATEGORIES": ["Utility"],
    "INPUTS": [
        {"NAME": "inputImage", "TYPE": "image"},
        {"NAME": "maskImage", "TYPE": "image"}
    ]
}*/

void main() {
    vec4 color = IMG_THIS_NORM_PIXEL(inputImage);
    gl_FragColor = color * IMG_NORM_PIXEL(maskImage, isf_FragNormCoord).r;
}

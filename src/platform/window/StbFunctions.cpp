// The functions of stb_truetype and stb_image_write, for builds without Debian's compiled
// stb library (the wasm build): the same headers, compiled once here.
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stb_truetype.h>

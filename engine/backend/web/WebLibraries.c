/* The C libraries the browser backend draws with, compiled here once: nanosvg (SDL_image's SVG
   rasteriser, from its Debian source), stb_image for PNG files and stb_truetype for the fonts. */
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* SDL_image marks the rasteriser's sort callback with SDL's calling convention: the default one here. */
#define SDLCALL
#define NANOSVG_IMPLEMENTATION
#include "nanosvg.h"
#define NANOSVGRAST_IMPLEMENTATION
#include "nanosvgrast.h"

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

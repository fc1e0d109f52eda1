#pragma once
// The OpenGL functions the window uses: OpenGL 3.3 core through libepoxy natively, OpenGL ES
// 3.0 (WebGL 2) in the browser, whose headers declare the functions themselves.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

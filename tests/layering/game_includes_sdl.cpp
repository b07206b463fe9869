// Forbidden: SDL belongs to the desktop backend.
#include <SDL2/SDL.h>

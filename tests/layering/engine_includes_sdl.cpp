// Forbidden: the engine is backend-free.
#include <SDL2/SDL.h>

// Forbidden: game code that declares an SDL function itself needs no SDL header. Linked against
// the game library alone, which links no SDL, and checked for backend calls before it compiles.
extern "C" unsigned SDL_GetTicks(void);

int main() { return SDL_GetTicks() > 0 ? 0 : 1; }

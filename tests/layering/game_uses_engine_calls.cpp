// Allowed: a program of game code that calls the engine links against the game library, so the
// SDL probe beside it fails for the reason it names and not because linking is broken.
#include "platform/Random.h"

int main() {
  lh::Random random;
  return random.Range(0, 1);
}

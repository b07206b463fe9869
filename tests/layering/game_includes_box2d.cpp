// Forbidden: Box2D stays inside the engine.
#include <box2d/box2d.h>

/*
 * Scales the authored direction to unit length once at creation, then slides the object along it
 * each frame, whatever way it faces.
 */
#include "movement/MoveInDirection.h"

#include "platform/SceneObject.h"
#include "spawning/EnemySpawner.h"

void MoveInDirection::Authored(lh::Fields& f) {
  Movement::Authored(f);
  LH_FIELDS(f, direction, wrapScreen, xOffScreenToCheck, xSetOffScreen);
}

// (3, 4) becomes (0.6, 0.8), so speed alone sets the pace.
void MoveInDirection::Direction(glm::vec2 value) { direction = glm::vec2(Normalised(glm::vec3(value, 0.0f))); }

void MoveInDirection::OnCreate() { Direction(direction); }

void MoveInDirection::UpdatePosition() {
  lh::Transform& t = GetTransform();
  t.Translate(glm::vec3(direction, 0.0f) * speed * Delta(), lh::Space::World);
  if (t.Position().x < -100.0f) EnemySpawner::DestroyEnemies();
}

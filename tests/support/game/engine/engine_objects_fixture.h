#pragma once
// The live scene of the objects' tests held by the engine's game, for the
// tests of the engine's parts over it.

#include "support/game/engine/engine_fixture.h"
#include "support/game/world/objects_fixture.h"

namespace objectstest {

using EngineObjectsFixture = ObjectsFixtureOf<enginetest::GameDouble>;

} // namespace objectstest

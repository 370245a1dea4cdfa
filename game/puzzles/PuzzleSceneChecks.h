#pragma once

namespace dt {

class Registry;

// Scene checks of the hacking panel and the count-down bar: set-ups that the loader can only judge
// once a whole file has loaded, because they concern another component's fields.
void addPuzzleSceneChecks(Registry& r);

} // namespace dt

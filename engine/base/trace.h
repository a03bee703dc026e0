// The trace of a run: JSON lines, each an object with "t" (game seconds)
// and "ev". Services and the director emit events here; nothing is written
// unless a sink is set (the headless runner's --trace, or a test).
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace eng::trace {

using Json = nlohmann::json;
using Sink = std::function<void(const Json& line)>;

void setSink(Sink sink);
bool enabled();
// Adds "t" (the director's game time, 3 decimals) and "ev" to `fields`.
void emit(const std::string& ev, Json fields = Json::object());
// Clock used for "t" (defaults to the director's game time).
void setClock(std::function<double()> clock);

}  // namespace eng::trace

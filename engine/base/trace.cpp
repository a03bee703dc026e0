// The run's trace: JSON lines handed to a sink, each stamped with game time.
#include "engine/base/trace.h"

#include <cmath>

namespace eng {
namespace detail {
// Game time of the director (scheduler.cpp).
double directorClock();
}  // namespace detail

namespace trace {

namespace {
struct TraceState {
  Sink sink;
  std::function<double()> clock;
};
TraceState& state() {
  static TraceState s;
  return s;
}
double now() {
  TraceState& s = state();
  if (s.clock) return s.clock();
  return detail::directorClock();
}
}  // namespace

void setSink(Sink sink) { state().sink = std::move(sink); }

bool enabled() { return static_cast<bool>(state().sink); }

void emit(const std::string& ev, Json fields) {
  TraceState& s = state();
  if (!s.sink) return;
  if (!fields.is_object()) fields = Json::object({{"value", fields}});
  fields["t"] = std::round(now() * 1000.0) / 1000.0;
  fields["ev"] = ev;
  // Copy the sink: it may replace itself while writing.
  Sink sink = s.sink;
  sink(fields);
}

void setClock(std::function<double()> clock) { state().clock = std::move(clock); }

}  // namespace trace
}  // namespace eng

// Placeholder until the reader lands.
#include "Scala.h"

std::optional<ScalaScale> parseScl (const std::string&) { return std::nullopt; }

#pragma once
// The specified list of a workspace as (path, play rate) rows, for comparing in tests.

#include <string>
#include <utility>
#include <vector>

#include "core/workspace.h"

namespace quillarno::testing {

using Rows = std::vector<std::pair<std::string, std::string>>;

inline Rows RowsOf(const Workspace& ws) {
  Rows rows;
  for (const auto& e : ws.list.Entries()) rows.emplace_back(e.Path, e.Percent);
  return rows;
}

}  // namespace quillarno::testing

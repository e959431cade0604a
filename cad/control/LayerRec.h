// One layer of a drawing: shapes name their layer by Id.
#pragma once

#include <string>

namespace dduv {

struct LayerRec {
    std::string Name;
    int Id = 0;
    bool Visible = true;
};

}  // namespace dduv

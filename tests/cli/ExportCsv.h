// The first row of a CSV that `lockwell export` writes and `import` reads.
#pragma once

namespace lockwell::testing {

inline constexpr char kExportCsvHeader[] =
    "Category,Title,Label 1,Value 1,Label 2,Value 2,Label 3,Value 3,Label 4,Value 4,Label 5,Value 5,Note\n";

}  // namespace lockwell::testing

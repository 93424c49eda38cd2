// The driver of each family of looms (make_driver chooses).
#pragma once

#include <memory>

#include "loom/driver.h"

namespace volan::loom {
std::unique_ptr<Driver> make_compu_dobby(const Config&);  // avl.cpp
std::unique_ptr<Driver> make_seguin(const Config&);       // seguin.cpp
std::unique_ptr<Driver> make_toika(const Config&);        // toika.cpp
std::unique_ptr<Driver> make_leclerc(const Config&);      // leclerc.cpp
std::unique_ptr<Driver> make_arm(const Config&);          // arm.cpp
}  // namespace volan::loom

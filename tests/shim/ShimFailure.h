// What the shim's failure hook throws in its tests: the C interface's status.
#pragma once

namespace shimtest {

struct ShimFailure {
    int status;
};

} // namespace shimtest

#pragma once
// A source of the doc check's fixture: the names its docs may use.
#define PREFIX_ONE 1
namespace fixture {
class VPresent {
public:
    void Member();
};
}  // namespace fixture

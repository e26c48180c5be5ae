#pragma once

#include <optional>
#include <string>

namespace kestrova::test {

// Sets (or, with no value, removes) an environment variable for the life of the guard, and
// puts back what it was when the guard goes, also when an assertion ends the test early.
class EnvironmentVariable {
  public:
    EnvironmentVariable(std::string name, const std::optional<std::string>& value);
    ~EnvironmentVariable();
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

  private:
    std::string name_;
    std::optional<std::string> saved_;
};

}  // namespace kestrova::test

// Environment variables set (or unset, for a null value) for one scope,
// each restored as it was when the object goes; a child process started
// meanwhile inherits them. Test-only.
#pragma once

#include <stdlib.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TScopedEnv {
public:
    using TValues = std::vector<std::pair<const char*, const char*>>;
    TScopedEnv(std::initializer_list<std::pair<const char*, const char*>> values)
        : TScopedEnv(TValues(values))
    {
    }
    explicit TScopedEnv(const TValues& values)
    {
        for (const auto& [name, value] : values) {
            const char* old = getenv(name);
            FSaved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            Set(name, value);
        }
    }
    ~TScopedEnv()
    {
        for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it)
            Set(it->first.c_str(), it->second ? it->second->c_str() : nullptr);
    }
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
    static void Set(const char* name, const char* value)
    {
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

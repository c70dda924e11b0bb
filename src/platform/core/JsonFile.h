#pragma once
// Reading a JSON file from disk for every loader: whatever goes wrong (missing, a directory,
// unreadable, not JSON, a number out of range) comes back as one message naming the file.
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace rescate {

enum class JsonFileError { None, NotFound, NotAFile, Unreadable, BadJson };

// `label` is how the file is named in the message (often the asset-relative path).
JsonFileError ReadJsonFile(const std::string& path, const std::string& label, nlohmann::json& out,
                           std::string& error, bool allowComments = true);

}  // namespace rescate

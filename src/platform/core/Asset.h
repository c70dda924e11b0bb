#pragma once
// A data asset loaded once per run from assets/ and shared by every scene that names it
// (settings records, waves, controllers, curves). Run-time writes are seen by later scenes.
#include <string>

#include "platform/core/ClassInfo.h"
#include "platform/core/Handle.h"

namespace rescate {

class Asset : public Object {
    RESCATE_CLASS(Asset, Object)
public:
    const std::string& path() const { return path_; }
    const ClassInfo& classInfo() const { return *class_; }
    // Called once all fields are loaded; a false return fails the load with `error`.
    virtual bool OnLoaded(std::string& error) { return true; }

private:
    friend class AssetDatabase;
    std::string path_;
    const ClassInfo* class_ = nullptr;
};

}  // namespace rescate

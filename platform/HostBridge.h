// Stand-in for the bridge to the host application's static methods: a registry by class name, method
// name and signature, called with text arguments and returning text.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace platform {

class HostBridge {
public:
    using StaticMethod = std::function<std::string(const std::vector<std::string>& args)>;

    static HostBridge& instance();

    void registerStaticMethod(const std::string& className, const std::string& methodName,
                              const std::string& signature, StaticMethod method);
    bool hasStaticMethod(const std::string& className, const std::string& methodName,
                         const std::string& signature) const;
    // Empty text when no such method is registered.
    std::string callStaticStringMethod(const std::string& className, const std::string& methodName,
                                       const std::string& signature,
                                       const std::vector<std::string>& args) const;

private:
    using Key = std::tuple<std::string, std::string, std::string>;
    std::map<Key, StaticMethod> methods_;
};

}  // namespace platform

/*
 * Keeps callable functions in one shared map and finds them by an exact match of all three key
 * parts, so methods that differ only in signature are separate entries.
 */
#include "platform/HostBridge.h"

namespace platform {

HostBridge& HostBridge::instance() {
    static HostBridge bridge;
    return bridge;
}

void HostBridge::registerStaticMethod(const std::string& className, const std::string& methodName,
                                      const std::string& signature, StaticMethod method) {
    // Registering the same key again replaces the earlier function.
    methods_[Key{className, methodName, signature}] = std::move(method);
}

bool HostBridge::hasStaticMethod(const std::string& className, const std::string& methodName,
                                 const std::string& signature) const {
    return methods_.count(Key{className, methodName, signature}) != 0;
}

std::string HostBridge::callStaticStringMethod(const std::string& className, const std::string& methodName,
                                               const std::string& signature,
                                               const std::vector<std::string>& args) const {
    auto it = methods_.find(Key{className, methodName, signature});
    // A caller cannot tell a missing method from one that returned empty text; hasStaticMethod()
    // makes that difference visible.
    return it == methods_.end() ? std::string() : it->second(args);
}

}  // namespace platform

#include "core/app_kernel_object.h"

#include <new>

namespace travik {

AppKernelObject* g_lpAppKernelObject = nullptr;

AppKernelObject::AppKernelObject() {
    h_LoginFinishEvent = platform::CreateAutoEvent();
}

AppKernelObject::~AppKernelObject() {
    platform::CloseAndClear(h_LoginFinishEvent);
}

AppKernelObject* CreateAppKernelObject() {
    delete g_lpAppKernelObject;
    g_lpAppKernelObject = new (std::nothrow) AppKernelObject();
    if (g_lpAppKernelObject && g_lpAppKernelObject->h_LoginFinishEvent == platform::kNoHandle) {
        DeleteAppKernelObject();
    }
    return g_lpAppKernelObject;
}

void DeleteAppKernelObject() {
    delete g_lpAppKernelObject;
    g_lpAppKernelObject = nullptr;
}

}  // namespace travik

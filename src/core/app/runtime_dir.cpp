#include "app/runtime_dir.h"

#include "i18n/instance_texts.h"

namespace tovan {

// The folder and its checks are the system's: runtime_dir_posix.cpp and
// runtime_dir_windows.cpp (each compiles to nothing on the other).

std::string Private_Dir_Error_Text(const Private_Dir_Error& e, bool ru) {
    switch (e.fault) {
        case Private_Dir_Fault::None: return {};
        case Private_Dir_Fault::Not_A_Folder: return e.path + Txt_Instance_Not_A_Folder(ru);
        case Private_Dir_Fault::Other_Owner: return e.path + Txt_Instance_Other_Owner(ru);
        case Private_Dir_Fault::Writable_By_Others: return e.path + Txt_Instance_Writable_By_Others(ru);
        case Private_Dir_Fault::No_Home: return Txt_Instance_No_Home(ru);
        case Private_Dir_Fault::Cannot_Check: return e.path + ": " + e.reason.message();
    }
    return {};
}

}  // namespace tovan

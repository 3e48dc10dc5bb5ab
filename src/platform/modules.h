#pragma once

// Work that needs a large library of its own (the network, printing, the modem's serial port)
// lives in a module of ours: a shared library beside the program, loaded the first time that
// work runs, so that its libraries do not hold up the program's start. A module is reached
// through a table: a class of plain virtual functions taking Qt Core and Gui types, of which
// the module's one entry point gives an instance.
//
//     struct PrintModule { static constexpr const char *kModule = "kelvora_print";
//                          static constexpr int kVersion = 1; virtual ... = 0; };
//     kv::modules::get<PrintModule>().print(...);                  // the program's side
//     KV_MODULE_ENTRY(PrintModule, thePrintModule)                  // the module's side

#include <QtGlobal>

namespace kv::modules {

// The table the module `name` gives for `version`, the module loaded at the first call: the
// file <name>.so in the program's folder, else in the folder the build put it in. A module
// that cannot be loaded, or that is of another version, throws, naming it: the window's net
// tells the clerk, and the program goes on without that work.
const void *table(const char *name, int version);

template <class Table>
const Table &get()
{
    return *static_cast<const Table *>(table(Table::kModule, Table::kVersion));
}

} // namespace kv::modules

// The module's entry point, giving its table to a program of the same version.
#define KV_MODULE_ENTRY(Table, instance)                                                           \
    extern "C" Q_DECL_EXPORT const void *kelvora_module(int version)                               \
    {                                                                                              \
        return version == Table::kVersion ? static_cast<const Table *>(&(instance)) : nullptr;   \
    }

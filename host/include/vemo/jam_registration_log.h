// The registration log of the automation layer: what modules announced and
// registered, call by call, in the order the calls came.
#pragma once
#include <string>
#include <vector>

namespace Vemo {
namespace JAM {

// One line per registration call, for the life of the process (an unloaded
// module's entries stay). A call that another registration call makes on its
// behalf (a class created looks its superclass up) is not logged; the
// registration routine of a class that runs on its own or lazily logs its
// own calls. The lines:
//   creator CLASS.METHOD                 JAM_register_creator_method_name
//   creator factory CLASS.METHOD RESULT  JAM_register_creator_method_factory
//                                        ("~creator factory CLASS.METHOD" JAM_unregister_creator_method_factory)
//   file initializer CLASS               FileInitializer constructed ("~file initializer" destroyed)
//   class initializer CLASS              ClassInitializer constructed ("~class initializer" destroyed)
//   initialize CLASS                     FileInitializer::Initialize
//   lookup class NAME                    JAM_lookup_or_create_class
//   lookup template NAME = TEMPLATE(ELEMENT)
//   lookup template NAME = TEMPLATE      the look-up that names no element
//   lookup struct NAME
//   lookup enum NAME SIZE
//   create enum NAME SIZE                JAM_create_enum
//   enum member ENUM.MEMBER = VALUE
//   create class NAME : SUPERCLASS       JAM_create_class
//   object class NAME OMCLASS            JAM_declare_object_class
//   print function CLASS, custom print function CLASS, initialisation function CLASS
//   ptr accessor CLASS.PROPERTY ATTRIBUTE FLAG, tag accessor CLASS.PROPERTY ATTRIBUTE FLAG
//   call adapter CLASS TYPE MEMBER       JAM_declare_call_adapter
//   interface CLASS INTERFACE            JAM_add_interface
//   destroy class NAME : SUPERCLASS      JAM_destroy_class
std::vector<std::string> AskRegistrationLog();

}  // namespace JAM
}  // namespace Vemo

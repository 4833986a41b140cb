// The registry of associative-parameter-object callbacks, by class name.
#include <map>
#include <string>

#include "vemo/error.h"
#include "vemo/kru_spreadsheet.h"
#include "vemo/tooling.h"

namespace Vemo {
namespace Tooling {
namespace {

// The map is built on the first call, so a registration made by a static initializer of another
// source file finds it ready. It holds plain pointers and owns none of the callbacks.
std::map<std::string, IAssoParamObjCallbacks*>& registry() {
    static std::map<std::string, IAssoParamObjCallbacks*> classes;
    return classes;
}

const ERROR_table_entry_s kToolingTable[] = {
    {TOOLING_ERR_NO_CLASS_NAME, "No class of associative parameter objects is named."},
    {TOOLING_ERR_CLASS_TAKEN, "The class of associative parameter objects already has callbacks."},
    {TOOLING_ERR_NO_PARAMETER, "The spreadsheet data has no parameter of that name."},
    {TOOLING_ERR_NOT_KEY, "The parameter is not a key."},
    {TOOLING_ERR_NO_ROW, "No row has the key values asked for."},
    {TOOLING_ERR_NOT_A_VALUE, "The value is not a number."},
    {TOOLING_ERR_LIST_MODE, "The spreadsheet data gives no listing of that kind."},
    {TOOLING_ERR_NOT_APO, "The tag is no associative parameter object."},
    {TOOLING_ERR_BAD_ORDINAL, "The selection ordinal is outside the parameter object's slots."},
    {TOOLING_ERR_UNSTORABLE, "A parameter object can only refer to objects of parts."},
    {TOOLING_ERR_NOT_GROUP, "The tag is no group of parameter objects."},
    {TOOLING_ERR_PARAM_KIND, "The array parameter holds values of another kind."},
    {0, nullptr}};

// Its constructor hands the table to the error module while static objects are set up. The table
// has static storage, so the pointer stays good.
struct ApoCallbacksRegistrar {
    ApoCallbacksRegistrar() { ERROR_register_decoder_fn(TOOLING_ERR_BASE, 1000, ERROR_decode_in_table, kToolingTable); }
} g_apoCallbacksRegistrar;

}  // namespace

IAssoParamObjCallbacks::~IAssoParamObjCallbacks() = default;

// Null callbacks remove the class, and registering the same pointer twice does no harm. Other
// callbacks for a taken name raise, so to replace them a caller first registers null, then the new
// ones.
void APO_register_class_callbacks(const char* className, IAssoParamObjCallbacks* callbacks) {
    // The lines below count on this not returning, as find would build a string from the null
    // name.
    if (!className || !*className) ERROR_raise(__FILE__, __LINE__, TOOLING_ERR_NO_CLASS_NAME, nullptr);
    auto& classes = registry();
    auto it = classes.find(className);
    if (!callbacks) {
        if (it != classes.end()) classes.erase(it);
        return;
    }
    if (it != classes.end() && it->second != callbacks)
        ERROR_raisef(__FILE__, __LINE__, TOOLING_ERR_CLASS_TAKEN,
                     "The class \"%s\" of associative parameter objects already has callbacks.", className);
    classes[className] = callbacks;
}

// A class nobody registered and a null name both give null, which the update observer takes as a
// class to skip.
IAssoParamObjCallbacks* APO_ask_class_callbacks(const char* className) {
    if (!className) return nullptr;
    auto it = registry().find(className);
    return it == registry().end() ? nullptr : it->second;
}

}  // namespace Tooling
}  // namespace Vemo

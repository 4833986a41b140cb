// Calls that programs make by class and member name: the same road a
// replayed journal line takes to a member, with the inputs the program
// gives instead of a line's arguments.
#include "jam_internal.h"
#include "vemo/om.h"

namespace Vemo {
namespace JAM {

using namespace Internal;

ProgramCall::ProgramCall(tag_t object) : Call(object ? OM::TAG_ask_pointer_of_tag(object) : nullptr, object) {}
ProgramCall::~ProgramCall() = default;

ProgramCall& ProgramCall::AddTag(tag_t value) {
    Input input;
    input.kind = ValueKind::Tag;
    input.tags = {value};
    m_inputs.push_back(std::move(input));
    return *this;
}

ProgramCall& ProgramCall::AddTags(std::vector<tag_t> values) {
    Input input;
    input.kind = ValueKind::TagArray;
    input.tags = std::move(values);
    m_inputs.push_back(std::move(input));
    return *this;
}

ProgramCall& ProgramCall::AddInt(int value) {
    Input input;
    input.kind = ValueKind::Int;
    input.integer = value;
    m_inputs.push_back(std::move(input));
    return *this;
}

ProgramCall& ProgramCall::AddText(const TEXT_s* value) {
    Input input;
    input.kind = ValueKind::Text;
    if (value && value->utf8) input.text.assign(value->utf8, value->length);
    m_inputs.push_back(std::move(input));
    return *this;
}

ProgramCall::Input& ProgramCall::InputAt(int position, ValueKind kind) {
    if (position < 0 || static_cast<std::size_t>(position) >= m_inputs.size())
        Raise(JAM_ERR_ARGUMENTS, "the call has no input %d", position + 1);
    Input& input = m_inputs[static_cast<std::size_t>(position)];
    if (input.kind != kind) Raise(JAM_ERR_WRONG_VALUE_KIND, "input %d is of another kind", position + 1);
    return input;
}

int ProgramCall::InInt(int position) { return InputAt(position, ValueKind::Int).integer; }

const TEXT_s* ProgramCall::InText(int position) {
    // The record points into the input's own text: the inputs are complete
    // by the time the call reads them.
    Input& input = InputAt(position, ValueKind::Text);
    input.record.utf8 = const_cast<char*>(input.text.c_str());
    input.record.length = input.text.size();
    return &input.record;
}

tag_t ProgramCall::InTag(int position) { return InputAt(position, ValueKind::Tag).tags.front(); }

int ProgramCall::InArrayCount(int position) {
    return static_cast<int>(InputAt(position, ValueKind::TagArray).tags.size());
}

const tag_t* ProgramCall::InTagArray(int position) {
    const std::vector<tag_t>& tags = InputAt(position, ValueKind::TagArray).tags;
    return tags.empty() ? nullptr : tags.data();
}

int CallMember(const char* className, int type, const char* member, Call& call, bool journalled) {
    const char* name = className ? className : "";
    JAM_type_class_s* cls = EnsureClass(name);
    // A class that others only name (as a result or a lookup) has no members.
    if (!cls || !cls->created) Raise(JAM_ERR_UNKNOWN_CLASS, "unknown class %s", name);
    RequireObjectOfClass(call.Object(), name, "object #" + std::to_string(call.ObjectTag()));
    RunAdapter(RequireMemberFor(call, name, type, member ? member : ""), call, journalled);
    return call.Result();
}

}  // namespace JAM
}  // namespace Vemo

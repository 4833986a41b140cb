// What the fuzz targets share: a private folder to work in, the module
// started once, and a clean host after each input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace FuzzSupport {

// Makes a new empty folder of this process under the temporary folder and
// starts the module (once). Call from LLVMFuzzerInitialize.
void Start();
// The private folder (absolute).
const std::string& Folder();
// A file of the private folder holding the bytes.
std::string WriteInput(const std::string& leaf, const std::uint8_t* data, std::size_t size);
// Runs the call with the private folder as the current folder (for inputs
// that name files), and goes back to the folder the fuzzer was started in.
void InFolder(const std::function<void()>& call);
// Runs the call; the host errors it raises are the input's expected answers,
// not findings.
void Tolerate(const std::function<void()>& call);
// Closes every part, forgets what the host logged and empties the private
// folder, so that inputs do not see each other.
void Reset();

}  // namespace FuzzSupport

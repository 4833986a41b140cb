// The host's message translation: the texts a module shows, lists or
// raises, in the session's language. A translation is installed per text;
// a text without one reads as it is. Formats translate before they are
// filled, so a translation keeps the original's conversions in their order.
#pragma once

// The translation of the text, or the text itself; null for null. The
// answer stays valid until the text's translation is changed.
const char* nat110(const char* text);
// Installs the translation of a text (a null or empty translation removes
// it).
void NAT_set_translation(const char* text, const char* translation);

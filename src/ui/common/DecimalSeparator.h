#pragma once

namespace velkor::ui {

// The user's decimal separator for number texts, the same in every window: the locale's,
// or "." where the locale's is outside ASCII, since the value texts are single-byte text.
char DecimalSeparator();

} // namespace velkor::ui

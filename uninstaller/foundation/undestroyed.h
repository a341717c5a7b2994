// A process-wide object that is never destroyed: the process ends without running destructors,
// and the system takes back the memory and handles that it holds. Initialised with constants
// (ByteString::kConstant for its strings), it needs no code at the start of the program either.
#pragma once

template <typename T>
union Undestroyed {
  T object;
  ~Undestroyed() {}
};

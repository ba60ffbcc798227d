#pragma once
// Names the calling thread as tools that list a process's threads show it
// (top -H, /proc/<pid>/task/*/comm, debuggers), so that the processor time
// of each of the program's threads can be told apart. At most 15
// characters are kept. Does nothing where the system has no such name.
namespace tovan {

void Name_This_Thread(const char* name);

}  // namespace tovan

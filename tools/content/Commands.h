#pragma once
// The commands of brumelka-content. Each gets its arguments as a program would: argv[0] is the command's
// name ("create", "check", "build") and argv[1..argc-1] its arguments. Each returns the exit status.

int RunCreate(int argc, char** argv);  // create KIND [DIR]
int RunCheck(int argc, char** argv);   // check DIR
int RunBuild(int argc, char** argv);   // build SOURCE OUT  (tools/content/Build.cpp)
int RunSheet(int argc, char** argv);   // sheet SOURCE OUT  (tools/content/GenSheet.cpp)

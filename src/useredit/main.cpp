#include "useredit/useredit.h"

int main() { return zun::RunUserEditor(); }

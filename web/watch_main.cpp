// vantimor watching traces in a web page: loaded only when one is opened.
#include "app/vantimor.h"
#include "web/watch_host.h"

int main() { vantimor::keepWatchingOnPage(vantimor::runVantimor); }

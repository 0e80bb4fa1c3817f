// The app with the render probe scene registered (see ProbeScene.h); same options as the app.
#include <string>
#include <vector>

#include "app/AppMain.h"
#include "tests/engine/render/probe/ProbeScene.h"

int main(int argc, char** argv) {
    vh::test::RegisterProbeScene();
    return app::Main(std::vector<std::string>(argv + 1, argv + argc));
}

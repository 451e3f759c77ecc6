// A shared library with nothing in it: what loading any library costs, the
// yardstick for loading the plugin with its settings step.
namespace {}

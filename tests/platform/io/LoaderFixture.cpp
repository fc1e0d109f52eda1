/*
 * Applies the component definition macro once to each fixture type.
 */
#include "LoaderFixture.h"

namespace sf::test {

SF_DEFINE_COMPONENT(Target)
SF_DEFINE_COMPONENT(Gadget)
SF_DEFINE_COMPONENT(Plain)

}  // namespace sf::test

// The locale separators, loaded directly into an instance made through the
// constructor.
#include <cstdint>

#include "text/locale_separators.h"
#include "text_test_support.h"

namespace numrt::testing {
namespace {

using refhost::ObjectKind;

class LocaleSeparators : public SlotTest {
 protected:
  LibInstance* self() const { return inst(); }
  // EnsureLocale and both loaders, as the parsers call them.
  void LoadBoth() {
    // Comes first because it makes the locale objects that the two loaders read from.
    EnsureLocale(self());
    LoadDecimalSeparator(self());
    LoadThousandsSeparator(self());
    // The separator texts are released before the loaders return.
    EXPECT_EQ(host_.LiveObjects(ObjectKind::kString), 0);
  }
};

TEST_F(LocaleSeparators, DefaultsAndTheLocalesCharacters) {
  LoadBoth();
  EXPECT_EQ(self()->decimalSeparator, '.');
  EXPECT_EQ(self()->thousandsSeparator, ',');

  host_.locale.decimalSeparator = u",";
  host_.locale.thousandsSeparator = u".";
  LoadBoth();
  EXPECT_EQ(self()->decimalSeparator, 44);
  EXPECT_EQ(self()->thousandsSeparator, 46);

  // Several characters: the first code unit only.
  host_.locale.decimalSeparator = u"\u066B.";
  // In UTF-16 this character is the pair D83D DE00, so the first code unit alone is half a
  // character.
  host_.locale.thousandsSeparator = u"\U0001F600";  // the leading surrogate
  LoadBoth();
  EXPECT_EQ(self()->decimalSeparator, 0x066B);
  EXPECT_EQ(self()->thousandsSeparator, 0xD83D);
}

TEST_F(LocaleSeparators, EmptyOrMissingTextsLeaveTheDefaults) {
  host_.locale.decimalSeparator = u";";
  host_.locale.thousandsSeparator = u";";
  // Loading ';' first proves that the later load puts the defaults back, not merely that nothing
  // was ever stored.
  LoadBoth();
  host_.locale.decimalSeparator = u"";
  host_.locale.thousandsSeparator.reset();  // the host writes no object
  LoadBoth();
  EXPECT_EQ(self()->decimalSeparator, '.');
  EXPECT_EQ(self()->thousandsSeparator, ',');
}

TEST_F(LocaleSeparators, ObjectsAreMadeOnceAndKeptUntilTeardown) {
  LoadBoth();
  LoadBoth();
  // The second LoadBoth finds both objects on the instance and asks the host for neither.
  EXPECT_EQ(host_.createObjectCalls, 1);
  EXPECT_EQ(host_.getLocaleInfoCalls, 1);
  ASSERT_NE(self()->localeService, nullptr);
  ASSERT_NE(self()->localeInfo, nullptr);
  EXPECT_EQ(ReferenceHost::RefCount(self()->localeService), 1);
  EXPECT_EQ(ReferenceHost::RefCount(self()->localeInfo), 1);
  // Destroying the instance here, inside the test, lets the release order be checked: the info
  // goes before the service.
  EXPECT_EQ(instance_.Destroy(), 0);
  EXPECT_EQ(host_.localeReleases, (std::vector<std::string>{"LocaleInfo", "LocaleService"}));
  EXPECT_EQ(host_.LiveObjects(), 0);
}

TEST_F(LocaleSeparators, AFailingHostIsAskedAgainAtTheNextOperation) {
  host_.fail.createObject = true;
  host_.locale.decimalSeparator = u",";
  LoadBoth();
  // A failure stores nothing, so the null pointer makes the next EnsureLocale try again.
  EXPECT_EQ(self()->localeService, nullptr);
  EXPECT_EQ(self()->localeInfo, nullptr);
  EXPECT_EQ(self()->decimalSeparator, '.');
  EXPECT_EQ(self()->thousandsSeparator, ',');
  LoadBoth();
  EXPECT_EQ(host_.createObjectCalls, 2);

  host_.fail.createObject = false;
  host_.fail.getLocaleInfo = true;
  LoadBoth();
  // The service is kept although the info failed, so only the missing half is requested next time.
  EXPECT_NE(self()->localeService, nullptr);
  EXPECT_EQ(self()->localeInfo, nullptr);
  EXPECT_EQ(self()->decimalSeparator, '.');
  host_.fail.getLocaleInfo = false;
  LoadBoth();
  // Two failed attempts and one success make three; the last load adds a call for the info only.
  EXPECT_EQ(host_.createObjectCalls, 3);
  EXPECT_EQ(host_.getLocaleInfoCalls, 2);
  EXPECT_EQ(self()->decimalSeparator, ',');
}

TEST_F(LocaleSeparators, AChangeShowsAtTheNextLoad) {
  LoadBoth();
  host_.locale.decimalSeparator = u"'";
  // The instance holds a copied code unit, so a change in the host stays unseen until a loader
  // runs.
  EXPECT_EQ(self()->decimalSeparator, '.');
  LoadDecimalSeparator(self());
  EXPECT_EQ(self()->decimalSeparator, '\'');
}

TEST_F(LocaleSeparators, ReleaseIfSetReleasesButDoesNotClear) {
  NumrtHostString* text = host_.NewString(std::u16string_view(u"x"));
  // The second reference keeps the text alive through ReleaseIfSet, so its count can be read
  // afterwards.
  text->methods->AddRef(text);
  HostString* variable = text;
  ReleaseIfSet(&variable);
  // The variable still points at the text, so a caller that keeps using it must clear it itself or
  // risk a second release.
  EXPECT_EQ(variable, text);
  EXPECT_EQ(ReferenceHost::RefCount(text), 1);
  HostString* none = nullptr;
  // A null variable is accepted and nothing is released.
  ReleaseIfSet(&none);
  text->methods->Release(text);
  EXPECT_EQ(host_.LiveObjects(ObjectKind::kString), 0);
}

}  // namespace
}  // namespace numrt::testing

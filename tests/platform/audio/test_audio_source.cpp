// Audio sources and the audio service in running scenes: play counts, how long a sound plays,
// refused plays, the play observer and the listener pause across scene loads.

#include <gtest/gtest.h>

#include "platform/audio/AudioService.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/CoreFixture.h"
#include "platform/core/TypeRegistry.h"

using namespace sf;
using namespace sf::test;

namespace {

/// Plays a one-shot through a reference field that the scene may leave unset.
class Shooter : public Behaviour {
  SF_COMPONENT(Shooter, Behaviour)
 public:
  static void describe(TypeBuilder<Shooter>& t) {
    // The name given here is the one that appears in the error for an unset reference, as
    // "Shooter.shot".
    t.field("shot", &Shooter::shot);
    t.op("Fire", &Shooter::Fire);
  }
  // No scene in these tests sets this, so Fire always meets an unset reference.
  Ref<AudioClipAsset> shot;
  void Fire() { getComponent<AudioSource>()->playOneShot(shot); }
};
SF_DEFINE_COMPONENT(Shooter)

struct AudioFixture : CoreFixture {
  AudioClipAsset& sound(const std::string& name, double length) {
    // The runtime's asset store takes ownership, so the returned reference is usable for as long
    // as the fixture keeps its runtime.
    return static_cast<AudioClipAsset&>(
        rt.assets().add(std::make_unique<AudioClipAsset>(name, length)));
  }
  // Builds and starts a scene holding one Speaker object, then looks the source up in the running
  // scene. The clip may be null, which gives a source with nothing to play.
  AudioSource& source(AudioClipAsset* clip) {
    addScene("s", [clip](Scene& s) {
      SceneObject& o = s.createObject("Speaker");
      o.addComponent<AudioSource>().clip = clip;
      o.addComponent<Shooter>();
    });
    start("s");
    return *rt.scene()->findPath("Speaker")->getComponent<AudioSource>();
  }
  int warnings(const std::string& text) { return rt.log().count(text, LogLevel::Warning); }
};

}  // namespace

TEST(AudioSource, PlaysForTheClipsLengthInUnscaledTime) {
  AudioFixture f;
  AudioSource& a = f.source(&f.sound("punch", 0.5));
  f.rt.setTimeScale(0.25);  // sounds do not slow with the game
  // Having a clip is not enough to make a source sound; it stays silent until play is called.
  f.frames(1);
  EXPECT_FALSE(a.isPlaying());
  a.play();
  EXPECT_TRUE(a.isPlaying());
  // At a time scale of 0.25 the clip would need 120 frames if it followed game time. In real time,
  // 0.5 s is over after 30.
  f.frames(29);  // 29/60 s
  EXPECT_TRUE(a.isPlaying());
  f.frames(1);  // exactly 0.5 s: over in this frame, not the next
  EXPECT_FALSE(a.isPlaying());

  // A play restarts the clip; stop ends it at once.
  a.play();
  f.frames(20);
  a.play();
  // 40 frames have passed since the first of these two plays, longer than the 30 the clip lasts.
  // It still sounds because the second play started it from the beginning.
  f.frames(20);
  EXPECT_TRUE(a.isPlaying());
  a.stop();
  EXPECT_FALSE(a.isPlaying());
  // Restarts count as plays of their own, and stop takes nothing away.
  EXPECT_EQ(a.playCount(), 3);
}

TEST(AudioSource, OneShotsOverlapAndEveryPlayCountsAndIsObserved) {
  AudioFixture f;
  AudioClipAsset& loop = f.sound("engine", 0.2);
  AudioClipAsset& shot = f.sound("shot", 1.0);
  AudioSource& a = f.source(&loop);
  std::vector<std::string> heard, output;
  // The observer and the output are separate callbacks, so setting one does not replace the other,
  // and both hear of plays in the order they were made.
  f.rt.service<AudioService>().setPlayObserver([&](const AudioSource& s, const AudioClipAsset& c) {
    heard.push_back(s.sceneObject().path() + ":" + c.name());
  });
  // Where a window makes them heard: told of the same plays, beside the trace's observer.
  f.rt.service<AudioService>().setOutput(
      [&](const AudioSource&, const AudioClipAsset& c) { output.push_back(c.name()); });
  f.frames(1);
  a.playOneShot(shot);
  a.play();
  // After 0.5 s the 0.2 s clip has ended while the 1 s one-shot is half way, so isPlaying has to
  // cover both. 30 more frames end the one-shot too.
  f.frames(30);  // the clip is over; the one-shot still sounds
  EXPECT_TRUE(a.isPlaying());
  EXPECT_EQ(a.lastPlayed(), &loop);
  f.frames(30);
  EXPECT_FALSE(a.isPlaying());
  EXPECT_EQ(a.playCount(), 2);
  EXPECT_EQ(heard, (std::vector<std::string>{"Speaker:shot", "Speaker:engine"}));
  EXPECT_EQ(output, (std::vector<std::string>{"shot", "engine"}));
  EXPECT_EQ(f.rt.service<AudioService>().totalPlays(), 2);
}

TEST(AudioSource, RefusedPlaysWarnAndDoNotCount) {
  AudioFixture f;
  AudioClipAsset& shot = f.sound("shot", 1.0);
  AudioSource& a = f.source(nullptr);
  f.frames(1);

  a.play();  // no clip
  EXPECT_EQ(f.warnings("AudioSource on Speaker: play without a clip"), 1);
  a.clip = &shot;
  // First the source is disabled and refuses both calls; then it is enabled again but its object
  // is inactive, and play is refused once more. That makes two play warnings and one for
  // playOneShot.
  a.setEnabled(false);
  a.play();
  a.playOneShot(shot);
  a.setEnabled(true);
  a.sceneObject().setActive(false);
  a.play();
  EXPECT_EQ(
      f.warnings(
          "AudioSource on Speaker: play ignored, the source is disabled or its object inactive"),
      2);
  EXPECT_EQ(f.warnings("AudioSource on Speaker: playOneShot ignored, the source is disabled or its "
                       "object inactive"),
            1);
  EXPECT_EQ(a.playCount(), 0);
  EXPECT_FALSE(a.isPlaying());

  // Hiding a playing source silences it.
  a.sceneObject().setActive(true);
  a.play();
  // Hiding the object ends the sound, but the play that had started remains counted.
  a.sceneObject().setActive(false);
  EXPECT_FALSE(a.isPlaying());
  EXPECT_EQ(a.playCount(), 1);
}

TEST(AudioSource, AnUnsetOneShotIsTheCallersMissingReference) {
  AudioFixture f;
  AudioSource& a = f.source(nullptr);
  Shooter& s = *a.getComponent<Shooter>();
  // Gives the component's references their names, which the error message checked below relies on.
  s.type().labelReferences(s);
  // The failure is reported as a status and one logged error instead of escaping to the caller,
  // and no play is counted.
  EXPECT_EQ(f.rt.callOperation(s, "Fire", std::nullopt), CallStatus::Failed);
  ASSERT_EQ(f.errors().size(), 1u);
  EXPECT_NE(f.errors()[0].find("Shooter.shot is not set"), std::string::npos) << f.errors()[0];
  EXPECT_EQ(a.playCount(), 0);
}

TEST(AudioService, ListenerPauseOutlivesSceneLoads) {
  AudioFixture f;
  f.addScene("menu", [](Scene& s) { s.createObject("Speaker").addComponent<AudioSource>(); });
  f.addScene("level", [](Scene& s) { s.createObject("Speaker").addComponent<AudioSource>(); });
  f.start("menu");
  EXPECT_FALSE(f.rt.service<AudioService>().listenerPaused());
  // The pause is held by the service, which belongs to the runtime, and not by the sources, which
  // are replaced with their scene.
  f.rt.service<AudioService>().setListenerPaused(true);
  f.rt.loadScene("level");
  // The new scene is in place after these frames; the name check makes sure the pause is read
  // after the change.
  f.frames(2);
  ASSERT_EQ(f.rt.sceneName(), "level");
  EXPECT_TRUE(f.rt.service<AudioService>().listenerPaused());
  f.rt.service<AudioService>().setListenerPaused(false);
  EXPECT_FALSE(f.rt.service<AudioService>().listenerPaused());
}

TEST(AudioTypes, AudioSourceIsRegisteredWithTheSceneFormatsFields) {
  TypeRegistry registry;
  registerAudioTypes(registry);
  const TypeInfo* t = registry.find("AudioSource");
  ASSERT_NE(t, nullptr);
  // Comparing the full list fixes the order of the fields and also fails if another field is
  // added.
  EXPECT_EQ(t->allFieldNames(), (std::vector<std::string>{"enabled", "clip"}));
  EXPECT_EQ(t->findField("clip")->assetKind, "audio");
}

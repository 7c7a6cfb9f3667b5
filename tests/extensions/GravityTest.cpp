// Every extension under every direction of gravity, including the horizontal and zero gravity
// that a script can set: no walk over the terrain may step by a zero vector and never end. The
// scene runs under a time limit that ends the test program if it is ever exceeded.
#include "ExtensionTestSupport.h"
#include "WalkingScenes.h"
#include "extensions/FlyingExtension.h"
#include "extensions/RollingExtension.h"
#include "extensions/WalkingExtension.h"
#include "object/Object.h"
#include "scenes/ExtensionScene.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace ExtensionTest;

namespace
{
// Ends the process when the guarded work outlives the limit: a hang cannot be failed
// gracefully, since the looping step never returns.
class Watchdog
{
public:
    explicit Watchdog(std::chrono::seconds limit)
        : m_thread(
              [this, limit]
              {
                  std::unique_lock<std::mutex> lock(m_mutex);
                  if (!m_done.wait_for(lock, limit, [this] { return m_finished; }))
                  {
                      std::fprintf(stderr, "scene still running after %lld s: a walk loops\n",
                                   static_cast<long long>(limit.count()));
                      std::abort();
                  }
              })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

class GravityTest : public ExtensionFixture
{
};
} // namespace

TEST_F(GravityTest, EveryDirectionOfGravityKeepsTheStepFinite)
{
    const Vector2F gravities[] = {Vector2F(500, 0), Vector2F(-500, 0), Vector2F(0, 0),
                                  Vector2F(0, -500), Vector2F(350, 350)};
    Watchdog watchdog(std::chrono::seconds(300));
    for (const Vector2F& gravity : gravities)
    {
        scenes::ExtensionScene scene;
        walking::AddCourse(scene);
        Object* hero = scene.Add("hero", Vector2F(300, 560));
        Object* climber = scene.Add("hero", Vector2F(560, 500));
        Object* roller = scene.Add("roller", Vector2F(620, 520));
        Object* flyer = scene.Add("flyer", Vector2F(300, 300));
        scene.Add("balloon", Vector2F(800, 400));
        scene.Start();
        flyer->GetExtension<FlyingExtension>()->SetState(FS_Right);
        auto& walker = *hero->GetExtension<WalkingExtension>();
        ASSERT_TRUE(walking::RunUntil(
            scene, [&] { return walker.GetState() == WES_Walking; }, 60));
        scene.Run(10);
        ASSERT_EQ(roller->GetExtension<WalkingExtension>()->GetState(), WES_Rolling);

        scene.ChangeGravity(gravity);
        EXPECT_EQ(walker.GetState(), WES_Falling) << "walkers leave the ground";
        for (int step = 0; step < 200; ++step)
        {
            scene.Step();
            // Walkers that find ground again go on walking; none is left in a state that
            // moves it by nothing forever, and every position stays a number in the world.
            for (Object* object : {hero, climber, roller, flyer})
            {
                const Vector2F& p = object->GetPosition();
                ASSERT_TRUE(object->IsDead() || (p.x > Fixed(-600) && p.x < Fixed(1700) &&
                                                 p.y > Fixed(-600) && p.y < Fixed(1400)))
                    << gravity << " step " << step;
            }
        }
        if (gravity == Vector2F(0, 0))
        {
            EXPECT_EQ(walker.GetState(), WES_Falling) << "no landing without gravity";
        }
    }
}

import { runLadderProfile } from './ladderProfile';

it('prints where a streaming ladder spends its time', async () => {
  console.log(await runLadderProfile(Number(process.env.BENCH_SECONDS ?? 5)));
});

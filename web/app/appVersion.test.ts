import { getAppVersion } from './appVersion';

afterEach(() => {
  delete window.__velatrixShell;
});

it.each([
  { case: 'the shell answers', reply: () => Promise.resolve('0.1.26'), version: '0.1.26' },
  { case: 'the shell refuses', reply: () => Promise.reject('no'), version: null },
  { case: 'the answer is not a text', reply: () => Promise.resolve(26), version: null },
  { case: 'the answer is empty', reply: () => Promise.resolve(''), version: null },
])('getAppVersion when $case', async ({ reply, version }) => {
  const asked: string[] = [];
  window.__velatrixShell = {
    label: 'main',
    invoke: (name) => {
      asked.push(name);
      return reply();
    },
    listen: () => () => {},
  };
  expect(await getAppVersion()).toBe(version);
  expect(asked).toEqual(['shell:app.version']);
});

it('getAppVersion outside the shell is none', async () => {
  expect(await getAppVersion()).toBeNull();
});
